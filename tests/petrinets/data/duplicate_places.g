# Groups of places with the same preset and postset: p1, p2, p3 (tokens
# 1, 1, 0), q1, q2 (0, 1), r1, r2 (0, 0), s1, s2 (1, 0), and the isolated
# places iso1 and iso2; u has arcs of its own.
.outputs a b
.graph
b- p1 p2 p3
p1 a+
p2 a+
p3 a+
a+ q1 q2 r1 r2 u
q1 a-
q2 a-
r1 b+ a-
r2 b+ a-
a- s1 s2
s1 b+
s2 b+
b+ b-
u b-
iso1
iso2
.marking { p1 p2 q2 s1 }
.end
