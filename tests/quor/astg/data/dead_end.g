.model dead_end
.inputs a
.outputs b
.graph
p0 a+
a+ b+
b+ p1
.marking {p0}
.end
