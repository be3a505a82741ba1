.model cyc
.dummy t1 t2
.graph
t1 2 p1
p1 t2
p2 t1
p3 t2
t2 1.5 p3 p2
.marking {p2 p3}
.end
