// controls.js: the small panel a tap shows over the playing show (no keyboard on a phone), hidden again after a few seconds.
//
// makeControls(panel, buttons) fills the panel from a table of
// { label, title, action } and gives { show(), hide(), add(element), shown() }.
// add() puts any further control (a button, a slider) in the same row, so
// more can join without changing the panel. Using a control keeps the panel
// up; the page decides when a tap shows it.
'use strict';

var makeControls = (function () {
  const kShownMs = 4000; // long enough to reach for a second button

  return function makeControls(panel, buttons) {
    let timer = 0;
    const hide = () => {
      clearTimeout(timer);
      panel.hidden = true;
    };
    const show = () => {
      panel.hidden = false;
      clearTimeout(timer);
      timer = setTimeout(hide, kShownMs);
    };
    const add = (element) => {
      panel.appendChild(element);
      element.addEventListener('click', show); // in use: stay up a while longer
      element.addEventListener('input', show);
      return element;
    };
    for (const { label, title, action } of buttons) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.title = title;
      b.setAttribute('aria-label', title);
      b.addEventListener('click', (ev) => {
        ev.stopPropagation();
        action();
      });
      add(b);
    }
    return { show, hide, add, shown: () => !panel.hidden };
  };
})();
