s = 0.0
do for [i=1:1000000] { s = s + sin(i) }
print sprintf("%.6f", s)
