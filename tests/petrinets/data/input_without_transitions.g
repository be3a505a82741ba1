# Knows the input a but has no transition of it: it blocks a.
.inputs a
.outputs c
.graph
c+ c-
c- c+
.marking { <c-,c+> }
.end
