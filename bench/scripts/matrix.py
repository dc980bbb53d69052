def main():
    n = 200
    a = [[(i + j) % 10 * 0.5 for j in range(n)] for i in range(n)]
    b = [[(i - j + 200) % 7 * 0.25 for j in range(n)] for i in range(n)]
    c = [[0.0] * n for i in range(n)]
    for i in range(n):
        for j in range(n):
            s = 0.0
            for k in range(n):
                s = s + a[i][k] * b[k][j]
            c[i][j] = s
    trace = 0.0
    for i in range(n):
        trace = trace + c[i][i]
    print("%.3f" % trace)
main()
