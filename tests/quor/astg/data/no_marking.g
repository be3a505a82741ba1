.model no_marking
.inputs a
.outputs b
.graph
p0 a+
a+ b+
b+ a-
a- b-
b- a+
.end
