# The place loop is both before and after a+; mid lies between a+ and a-.
.outputs a
.graph
loop a+ a-
a+ loop mid
mid a-
a- loop
.marking { loop }
.end
