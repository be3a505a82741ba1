# The output a changes by one toggle transition.
.outputs a
.graph
p a
a p
.marking { p }
.end
