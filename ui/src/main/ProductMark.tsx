// The product's mark, drawn in the current text colour.
export function ProductMark({ size, label }: { size: number; label?: string }) {
  return (
    <svg
      className="product-mark"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="currentColor"
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    >
      <path d="M2 4h5.2L12 15.4 16.8 4H22l-7.6 16h-4.8z" />
    </svg>
  );
}
