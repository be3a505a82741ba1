.model par
.inputs a
.outputs x y
.graph
a+ x+ y+
x+ a-
y+ a-
a- x- y-
x- a+
y- a+
.marking {<x-,a+> <y-,a+>}
.end
