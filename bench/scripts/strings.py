total = 0
for n in range(2000):
    line = ""
    for i in range(100):
        piece = "%d," % ((n + i) % 97)
        line += piece
    total = total + len(line)
print(total)
