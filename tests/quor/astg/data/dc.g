.inputs a
.outputs b
.graph
p1 a*
a* p2
p2 b+
b+ p3
p3 b-
b- p1
.marking {p1}
