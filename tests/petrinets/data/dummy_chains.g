# Dummies in chains: d (after a place without producer) forks into e and f,
# both lead to g; g and e lead to c+; u and v form a cycle of dummies.
.inputs a
.outputs b c
.dummy d e f g u v
.graph
start d
d e f
e g c+
f g
g a+ c+
a+ b+
b+ a-
a- u
u v
v u b-
b- c-
c+ c-
.marking { start }
.end
