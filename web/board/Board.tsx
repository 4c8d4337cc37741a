export interface BoardProps {
  userId: number;
  userEmail: string;
  onLogout(): void;
}

export default function Board({ userEmail, onLogout }: BoardProps) {
  return (
    <div className="board">
      <span>{userEmail}</span>
      <button type="button" onClick={onLogout}>
        Log out
      </button>
    </div>
  );
}
