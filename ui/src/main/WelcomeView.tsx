import "./WelcomeView.css";

export function WelcomeView() {
  return (
    <div className="welcome-view">
      <div className="welcome-view__logo" role="img" aria-label="Vantrel" />
      <p className="welcome-view__tagline">Your development environment, one window away.</p>
    </div>
  );
}
