def main():
    s = 0
    for i in range(500000):
        p = bytearray(16)
        p[i % 16] = i % 100
        s = s + p[i % 16]
        del p
    print(s)
main()
