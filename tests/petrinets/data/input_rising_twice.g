# The input a has two rising transitions, a+ and a+/1.
.inputs a
.graph
q0 a+ a+/1
a+ q1
a+/1 q1
q1 a-
a- q0
.marking { q0 }
.end
