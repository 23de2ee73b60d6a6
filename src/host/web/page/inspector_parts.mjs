// What the inspector's panels are made of: elements, and numbers as the window's
// inspector writes them.

// A new element with properties (`dataset` and `style` merged in) and children.
export function element(tag, properties = {}, ...children) {
  const made = document.createElement(tag);
  const { dataset, style, ...rest } = properties;
  Object.assign(made, rest);
  Object.assign(made.dataset, dataset ?? {});
  Object.assign(made.style, style ?? {});
  made.append(...children);
  return made;
}

// 12 as "0Ch" with two digits.
export function hex(value, digits = 2) {
  return `${value.toString(16).toUpperCase().padStart(digits, '0')}h`;
}

export function bits(value) {
  return value.toString(2).padStart(8, '0');
}

// The text of `node`, set only when it changed (so that a selection in it stays).
export function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}
