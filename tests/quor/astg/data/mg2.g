.model mg2
.inputs r s
.outputs a b
.graph
r+ a+
a+ r-
r- a-
a- r+
s+ b+
b+ s-
s- b-
b- s+
.marking {<a-,r+> <b-,s+>}
.end
