def main():
    s = 0
    for i in range(1000000):
        k = i % 7
        h = k * 0.5
        s = int(s + k + h)
    print(s)
main()
