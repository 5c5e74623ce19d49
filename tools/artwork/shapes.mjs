// Filled regions for the rasteriser: each has a bounding box and an inside test.

const box = (x0, y0, x1, y1) => ({ x0, y0, x1, y1 });

export function rect(x0, y0, x1, y1) {
  return { bounds: box(x0, y0, x1, y1), contains: (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1 };
}

export function roundRect(x0, y0, x1, y1, radius) {
  const r = Math.min(radius, (x1 - x0) / 2, (y1 - y0) / 2);
  return {
    bounds: box(x0, y0, x1, y1),
    contains(x, y) {
      if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
      const dx = Math.max(x0 + r - x, 0, x - (x1 - r));
      const dy = Math.max(y0 + r - y, 0, y - (y1 - r));
      return dx * dx + dy * dy <= r * r;
    },
  };
}

// Even-odd fill of a closed polygon given as [[x, y], ...].
export function polygon(points) {
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  return {
    bounds: box(Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)),
    contains(x, y) {
      let inside = false;
      for (let i = 0, j = points.length - 1; i < points.length; j = i, i += 1) {
        const [xi, yi] = points[i];
        const [xj, yj] = points[j];
        if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
      }
      return inside;
    },
  };
}

// A straight stroke with butt ends from p0 to p1.
export function stroke([x0, y0], [x1, y1], width) {
  const length = Math.hypot(x1 - x0, y1 - y0);
  const nx = (-(y1 - y0) / length) * (width / 2);
  const ny = ((x1 - x0) / length) * (width / 2);
  return polygon([
    [x0 + nx, y0 + ny],
    [x1 + nx, y1 + ny],
    [x1 - nx, y1 - ny],
    [x0 - nx, y0 - ny],
  ]);
}

// The right half of an annulus, the bowl of B and R.
export function rightHalfRing(cx, cy, outer, inner) {
  return {
    bounds: box(cx, cy - outer, cx + outer, cy + outer),
    contains(x, y) {
      if (x < cx) return false;
      const d2 = (x - cx) ** 2 + (y - cy) ** 2;
      return d2 <= outer * outer && d2 >= inner * inner;
    },
  };
}

export function intersection(a, b) {
  return {
    bounds: box(
      Math.max(a.bounds.x0, b.bounds.x0),
      Math.max(a.bounds.y0, b.bounds.y0),
      Math.min(a.bounds.x1, b.bounds.x1),
      Math.min(a.bounds.y1, b.bounds.y1),
    ),
    contains: (x, y) => a.contains(x, y) && b.contains(x, y),
  };
}

export function difference(a, b) {
  return { bounds: a.bounds, contains: (x, y) => a.contains(x, y) && !b.contains(x, y) };
}

export function translate(shape, dx, dy, scale = 1) {
  const { x0, y0, x1, y1 } = shape.bounds;
  return {
    bounds: box(dx + x0 * scale, dy + y0 * scale, dx + x1 * scale, dy + y1 * scale),
    contains: (x, y) => shape.contains((x - dx) / scale, (y - dy) / scale),
  };
}
