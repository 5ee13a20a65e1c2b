// Decodes the 8-bit RGB or RGBA PNG files of Chromium's screenshots, without a
// library: the chunks, zlib through node, and the five row filters.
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
