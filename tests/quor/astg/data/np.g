.model np
.inputs a
.outputs b c
.graph
a+ b+ c+
b+ a-
a- b-
b- a+
c+ c-
c- a+
.marking {<b-,a+> <c-,a+>}
.end
