points = [(1.0, 1.0)]
for i in range(1000000):
    points.append((1 + (i % 180) * 0.1, 1 + (i % 2) * 0.1 + (i // 180 % 240) * 0.1))
