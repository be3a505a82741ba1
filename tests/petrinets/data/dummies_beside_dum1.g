# Dummy transitions d, d/1 (one signal) and e beside an input called dum1;
# the dummy signal x has no transition.
.inputs dum1
.outputs b
.dummy d e x
.graph
p0 d d/1
d b+
d/1 b+
b+ dum1+
dum1+ b-
b- dum1-
dum1- e
e p0
.marking { p0 }
.end
