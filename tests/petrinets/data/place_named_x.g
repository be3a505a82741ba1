# A place called x (no signal x here), with two transitions before and after it.
.outputs c
.graph
x c+ c-
c+ x
c- x
.marking { x }
.end
