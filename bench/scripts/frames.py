def f(n):
    buf = [0.0] * 1000
    for i in range(10):
        buf[(n + i * 97) % 1000] = n + i
    return buf[n % 1000]

def main():
    s = 0.0
    for i in range(40000):
        s = s + f(i)
    print("%.0f" % s)
main()
