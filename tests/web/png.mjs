// Reads an 8-bit, non-interlaced PNG (what Chromium's screenshots are) into RGBA pixels.
import { inflateSync } from "node:zlib";

export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let offset = 8, width = 0, height = 0, colorType = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colorType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colorType !== 2 && colorType !== 6)) {
        throw new Error("only 8-bit RGB or RGBA PNGs without interlacing are read here");
      }
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      pixels[4 * (y * width + x)] = line[x * channels];
      pixels[4 * (y * width + x) + 1] = line[x * channels + 1];
      pixels[4 * (y * width + x) + 2] = line[x * channels + 2];
      pixels[4 * (y * width + x) + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels };
}

// What a region of the picture mostly is, as the window tests' shotcheck measures it: "warm" (earth: red
// above blue, not dark), "dark" (the background), "bright" (some pixel near white: a text label) or
// "label" (some pixel well above the background: a label on a dimmed button), or "cool" (the surface around
// the mine's top: sky, grass and leaves, blue or green above red).
export function regionIs(image, x0, y0, w, h, kind) {
  x0 = Math.round(x0); y0 = Math.round(y0); w = Math.round(w); h = Math.round(h);
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > image.width || y0 + h > image.height) {
    return { ok: false, detail: `region ${x0},${y0} ${w}x${h} outside the ${image.width}x${image.height} picture` };
  }
  let warm = 0, dark = 0, cool = 0, brightest = 0;
  for (let y = y0; y < y0 + h; y++) {
    for (let x = x0; x < x0 + w; x++) {
      const i = 4 * (y * image.width + x);
      const [r, g, b] = [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
      const luminance = (299 * r + 587 * g + 114 * b) / 1000;
      if (r > b + 20 && luminance > 50) warm++;
      if (luminance < 60) dark++;
      if (b > r + 10 || g > r + 10) cool++;
      brightest = Math.max(brightest, luminance);
    }
  }
  const area = w * h;
  const ok = kind === "warm" ? warm * 10 >= area * 8
    : kind === "dark" ? dark * 10 >= area * 9
    : kind === "label" ? brightest >= 120
    : kind === "cool" ? cool * 10 >= area * 8
    : brightest >= 200;
  const detail = `${kind} region ${x0},${y0} ${w}x${h}: warm ${Math.round((100 * warm) / area)}%, ` +
    `dark ${Math.round((100 * dark) / area)}%, cool ${Math.round((100 * cool) / area)}%, brightest ${Math.round(brightest)}`;
  return { ok, detail };
}
