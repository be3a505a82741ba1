# Drives the output a in the cycle p0, a+, p1, a-, p0.
.outputs a
.graph
p0 a+
a+ p1
p1 a-
a- p0
.marking { p0 }
.end
