.model sm
.inputs x
.outputs y
.graph
p0 x+ y+
x+ p1
p1 x-
x- p0
y+ p2
p2 y-
y- p0
.marking {p0}
.end
