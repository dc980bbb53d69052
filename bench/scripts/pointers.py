def main():
    a = [1, 2, 3, 4, 5, 6, 7, 8]
    s = 0
    for i in range(4000000):
        p = i % 8
        s = s + a[p]
    print(s)
main()
