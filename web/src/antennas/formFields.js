// Small form builder for the two antenna dialogs: labelled fields in a grid, read and filled as a map
// of field key → text.

/**
 * Builds a form of fields into `container` (replacing its content) and returns {form, fields}, where
 * fields maps each key to its input, select or textarea. A field is {key, id, label, kind ("text",
 * "number", "select", "textarea"), options (for "select"), placeholder, wide (spans the row)}. Number
 * fields are text fields with a decimal keyboard, so any text reaches the record's own number rules.
 */
export function buildForm(container, specs) {
  const form = document.createElement('form');
  form.className = 'modal-form';
  form.noValidate = true;
  const fields = {};
  for (const spec of specs) {
    const wrap = document.createElement('div');
    wrap.className = `field${spec.wide ? ' wide' : ''}`;
    wrap.dataset.field = spec.key;
    const label = document.createElement('label');
    label.htmlFor = spec.id;
    label.textContent = spec.label;
    let el;
    if (spec.kind === 'select') {
      el = document.createElement('select');
      for (const option of spec.options) el.append(new Option(option, option));
    } else if (spec.kind === 'textarea') {
      el = document.createElement('textarea');
      el.rows = 2;
    } else {
      el = document.createElement('input');
      el.type = 'text';
      if (spec.kind === 'number') el.inputMode = 'decimal';
    }
    el.id = spec.id;
    el.autocomplete = 'off';
    if ('spellcheck' in el) el.spellcheck = false;
    if (spec.placeholder) el.placeholder = spec.placeholder;
    wrap.append(label, el);
    fields[spec.key] = el;
    form.append(wrap);
  }
  // Enter in a field saves, as the dialog's Save button does; the form itself is never sent anywhere.
  form.append(Object.assign(document.createElement('button'), { type: 'submit', hidden: true }));
  container.replaceChildren(form);
  return { form, fields };
}

/** The current text of every field. */
export function readForm(fields) {
  return Object.fromEntries(Object.entries(fields).map(([key, el]) => [key, el.value]));
}

/** Puts texts into the fields (keys without a field are ignored). A select shows its first option for a value it lacks. */
export function fillForm(fields, values) {
  for (const [key, el] of Object.entries(fields)) {
    const value = String(values[key] ?? '');
    el.value = value;
    if (el.tagName === 'SELECT' && el.value !== value) el.selectedIndex = 0;
  }
}

/** Adds a primary Save button to a dialog's footer (once) and returns it. */
export function addSaveButton(footer, id, onSave) {
  let button = document.getElementById(id);
  if (button) return button;
  button = document.createElement('button');
  button.type = 'button';
  button.id = id;
  button.className = 'btn primary';
  button.textContent = 'Save';
  button.addEventListener('click', onSave);
  footer?.append(button);
  return button;
}
