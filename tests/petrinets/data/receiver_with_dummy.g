# Answers the input a through the dummy d; lone has no arcs, q2 follows d.
.inputs a
.dummy d
.graph
lone
q0 a+
a+ q1
q1 d
d q2
q2 a-
a- q0
.marking { q0 }
.end
