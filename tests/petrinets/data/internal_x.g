# An internal signal x around the place p0 (two transitions before and after it).
.internal x
.graph
p0 x+ x-
x+ p0
x- p0
.marking { p0 }
.end
