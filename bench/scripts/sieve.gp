n = 2000000
array flags[n]
do for [i=2:n] { flags[i] = 1 }
i = 2
while (i * i <= n) {
  if (flags[i]) { do for [j=i*i:n:i] { flags[j] = 0 } }
  i = i + 1
}
count = 0
do for [i=2:n] { if (flags[i]) { count = count + 1 } }
print count
