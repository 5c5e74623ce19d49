// Anti-aliased rasteriser: every pixel is sampled on an n × n grid, each sample
// composites the layers bottom to top, and the pixel is the mean of its samples.

function hex(colour, alpha = 1) {
  const n = Number.parseInt(colour.slice(1), 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255, alpha];
}

export const solid = (colour, alpha) => {
  const rgba = hex(colour, alpha);
  return () => rgba;
};

export function verticalGradient(y0, y1, top, bottom) {
  const a = hex(top);
  const b = hex(bottom);
  return (x, y) => {
    const t = Math.min(1, Math.max(0, (y - y0) / (y1 - y0)));
    return a.map((v, i) => v + (b[i] - v) * t);
  };
}

const overlaps = ({ bounds }, x, y) => bounds.x0 < x + 1 && bounds.x1 > x && bounds.y0 < y + 1 && bounds.y1 > y;

export function render(width, height, layers, samples = 8) {
  const rgba = new Uint8Array(width * height * 4);
  const weight = 1 / (samples * samples);
  for (let py = 0; py < height; py += 1) {
    for (let px = 0; px < width; px += 1) {
      const active = layers.filter((layer) => overlaps(layer.shape, px, py));
      if (active.length === 0) continue;
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < samples; sy += 1) {
        const y = py + (sy + 0.5) / samples;
        for (let sx = 0; sx < samples; sx += 1) {
          const x = px + (sx + 0.5) / samples;
          let r = 0;
          let g = 0;
          let b = 0;
          let a = 0;
          for (const { shape, paint } of active) {
            if (!shape.contains(x, y)) continue;
            const [cr, cg, cb, ca] = paint(x, y);
            r = cr * ca + r * (1 - ca);
            g = cg * ca + g * (1 - ca);
            b = cb * ca + b * (1 - ca);
            a = ca + a * (1 - ca);
          }
          sum[0] += r;
          sum[1] += g;
          sum[2] += b;
          sum[3] += a;
        }
      }
      const alpha = sum[3] * weight;
      const i = (py * width + px) * 4;
      if (alpha > 0) {
        rgba[i] = Math.round((sum[0] / sum[3]) * 255);
        rgba[i + 1] = Math.round((sum[1] / sum[3]) * 255);
        rgba[i + 2] = Math.round((sum[2] / sum[3]) * 255);
      }
      rgba[i + 3] = Math.round(alpha * 255);
    }
  }
  return { width, height, rgba };
}
