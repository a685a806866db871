// The splash window never shows a context menu.
document.addEventListener("contextmenu", (event) => {
  event.preventDefault();
  event.stopPropagation();
});
