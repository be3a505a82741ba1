.model bad
.inputs a
.graph
a+/x a-
.end
