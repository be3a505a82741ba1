# Two rising transitions of a, a+ and a+/3, after p; q and r lie between
# both and a-, so they are duplicates.
.outputs a
.graph
p a+ a+/3
a+ q r
a+/3 q r
q a-
r a-
a- p
.marking { p }
.end
