// A WAV file of 16-bit mono PCM, as the native programs write it: the 44-byte
// header, then the samples, little-endian.

const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

export function wavFile(samples, rateHz) {
  const dataBytes = samples.length * 2;
  const view = new DataView(new ArrayBuffer(44 + dataBytes));
  const text = (at, chars) => [...chars].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);  // the format chunk's size
  view.setUint16(20, 1, true);   // PCM
  view.setUint16(22, 1, true);   // one channel
  view.setUint32(24, rateHz, true);
  view.setUint32(28, rateHz * 2, true);
  view.setUint16(32, 2, true);   // bytes a frame
  view.setUint16(34, 16, true);  // bits a sample
  text(36, 'data');
  view.setUint32(40, dataBytes, true);
  if (littleEndian) {
    new Int16Array(view.buffer, 44, samples.length).set(samples); // a copy at once where the host's order is the file's
  } else {
    samples.forEach((sample, i) => view.setInt16(44 + 2 * i, sample, true));
  }
  return new Uint8Array(view.buffer);
}
