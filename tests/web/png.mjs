// Decodes the 8-bit RGB or RGBA PNG files of the browsers' screenshots, and
// writes one, without a library: the chunks, zlib through node, and the five
// row filters.
import zlib from "node:zlib";

export function decodePng(buffer) {
    let width = 0;
    let height = 0;
    let channels = 4;
    const parts = [];
    for (let at = 8; at < buffer.length; ) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString("latin1", at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || (body[9] !== 6 && body[9] !== 2) || body[12] !== 0) {
                throw new Error("not an 8-bit RGB or RGBA PNG without interlacing");
            }
            channels = body[9] === 6 ? 4 : 3;
        } else if (type === "IDAT") parts.push(body);
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(parts));
    const stride = width * channels;
    const data = new Uint8Array(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; i++) {
            const left = i >= channels ? data[y * stride + i - channels] : 0;
            const up = y > 0 ? data[(y - 1) * stride + i] : 0;
            const corner = i >= channels && y > 0 ? data[(y - 1) * stride + i - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - corner;
                const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
            }
            data[y * stride + i] = (row[i] + predicted) & 255;
        }
    }
    return { width, height, channels, data };
}

// CRC-32 of PNG's chunks (and zlib's), by its table.
const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, "latin1");
    body.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
}

// The PNG of `clip` ({x, y, width, height}, whole pixels) of a PNG.
export function cropPng(png, clip) {
    const image = decodePng(png);
    const [x0, y0, width, height] = [clip.x, clip.y, clip.width, clip.height].map(Math.round);
    const stride = width * image.channels;
    const raw = Buffer.alloc((stride + 1) * height);
    for (let y = 0; y < height; y++) {
        const from = ((y0 + y) * image.width + x0) * image.channels;
        raw.set(image.data.subarray(from, from + stride), y * (stride + 1) + 1);
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, image.channels === 4 ? 6 : 2, 0, 0, 0], 8);
    return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
        chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}
