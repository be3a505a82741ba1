# Answers the input a with the output b: q0, a+, q1, b+, q2, a-, q3, b-, q0.
.inputs a
.outputs b
.graph
q0 a+
a+ q1
q1 b+
b+ q2
q2 a-
a- q3
q3 b-
b- q0
.marking { q0 }
.end
