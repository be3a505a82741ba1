# The input a only rises, once.
.inputs a
.graph
q0 a+
a+ q1
.marking { q0 }
.end
