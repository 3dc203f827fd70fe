// controls.js: what a tap shows over the playing show for a few seconds: the small panel (a phone has no keyboard), and with it whatever else lies over the picture.
//
// makeControls(panel, buttons, companions) fills the panel from a table of
// { label, title, action } and gives { show(), hide(), add(element), shown() }.
// The companions (the player's line, where it lies over the picture) show and
// hide with the panel. Shown elements carry the class "shown"; the page's CSS
// makes the others invisible without taking them out of the Tab order, so
// keyboard focus reaches them and keeps them up until it leaves. add() puts
// any further control in the panel. Using a control keeps everything up a
// while longer; the page decides when a tap shows them.
'use strict';

var makeControls = (function () {
  const kShownMs = 4000; // long enough to reach for a second button

  // A keyboard's focus, not the focus a tap or click leaves on a button.
  const byKeyboard = (element) => {
    try {
      return element.matches(':focus-visible');
    } catch (err) { // an engine without :focus-visible
      return false;
    }
  };

  return function makeControls(panel, buttons, companions = []) {
    const all = [panel, ...companions];
    let timer = 0;
    let held = false; // keyboard focus is inside: no timer hides them
    const set = (on) => {
      for (const e of all) e.classList.toggle('shown', on);
    };
    const hide = () => {
      clearTimeout(timer);
      held = false;
      set(false);
    };
    const show = () => {
      set(true);
      clearTimeout(timer);
      if (!held) timer = setTimeout(hide, kShownMs);
    };
    const shown = () => panel.classList.contains('shown');
    const keepUp = () => {
      if (shown()) show();
    };
    for (const e of all) {
      e.addEventListener('click', keepUp);
      e.addEventListener('input', keepUp);
      e.addEventListener('focusin', (ev) => {
        if (!byKeyboard(ev.target)) return;
        held = true;
        show();
      });
      e.addEventListener('focusout', (ev) => {
        if (!held || all.some((x) => x.contains(ev.relatedTarget))) return;
        held = false;
        show(); // the usual few seconds, from now
      });
    }
    const add = (element) => panel.appendChild(element);
    for (const { label, title, action } of buttons) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.title = title;
      b.setAttribute('aria-label', title);
      b.addEventListener('click', (ev) => {
        ev.stopPropagation();
        action();
        keepUp();
      });
      add(b);
    }
    return { show, hide, add, shown };
  };
})();
