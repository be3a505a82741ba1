# Triggers: a+ produces the place shared by b+ and b+/1; the dummy d after
# b+ and c- precedes i+; i+ precedes c+, c+ precedes c-; e+ follows a
# place without producer; f has no transition.
.inputs a
.outputs b c e f
.internal i
.dummy d
.graph
start a+
a+ choice
choice b+ b+/1
b+ d
c- d
d i+
i+ c+
c+ c-
init e+
.marking { start init <i+,c+> }
.end
