.model inconsistent_flow
.inputs a
.outputs b
.graph
a+ b+
b+ a+/2
a+/2 b-
b- a+/3
a+/3 b+/2
b+/2 a-
a- b-/2
b-/2 a+
.marking {<b-/2,a+>}
.end
