.model csc
.inputs a
.outputs b
.graph
a+ b+
b+ a-
a- b-
b- a+/1
a+/1 a-/1
a-/1 a+
.marking {<a-/1,a+>}
.end
