// The two start-up switches, each a row with its title and description.
import type { SettingsSwitchValues } from "./settings_types";

interface SwitchRowProps {
  title: string;
  description: string;
  on: boolean;
  disabled: boolean;
  onChange(on: boolean): void;
}

function SwitchRow({ title, description, on, disabled, onChange }: SwitchRowProps) {
  return (
    <label className="settings-row settings-row--switch">
      <span className="settings-row__text">
        <span className="settings-row__title">{title}</span>
        <span className="settings-row__description">{description}</span>
      </span>
      <input
        type="checkbox"
        className="settings-switch__input"
        checked={on}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span className="settings-switch" aria-hidden="true">
        <span className="settings-switch__knob" />
      </span>
    </label>
  );
}

interface Props {
  values: SettingsSwitchValues;
  disabled: boolean;
  onChange(name: keyof SettingsSwitchValues, on: boolean): void;
}

export function SettingsSwitches({ values, disabled, onChange }: Props) {
  return (
    <div className="settings-group">
      <SwitchRow
        title="Start only in tray"
        description="Keep the main window hidden when Vantrel starts."
        on={values.minimized}
        disabled={disabled}
        onChange={(on) => onChange("minimized", on)}
      />
      <SwitchRow
        title="Start with OS"
        description="Launch Vantrel after you sign in."
        on={values.autostart}
        disabled={disabled}
        onChange={(on) => onChange("autostart", on)}
      />
    </div>
  );
}
