export function App() {
  return (
    <main style={{ display: 'grid', placeItems: 'center', minHeight: '100vh' }}>
      <h1 style={{ fontWeight: 700 }}>Tidewell</h1>
    </main>
  );
}
