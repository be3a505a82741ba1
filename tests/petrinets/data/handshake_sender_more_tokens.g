# The sender of handshake_sender.g with one token more on each place.
.outputs a
.graph
p0 a+
a+ p1
p1 a-
a- p0
.marking { p0=2 p1 }
.end
