n = 2000000
flags = [1] * (n + 1)
i = 2
while i * i <= n:
    if flags[i]:
        for j in range(i * i, n + 1, i):
            flags[j] = 0
    i += 1
print(sum(flags[2:]))
