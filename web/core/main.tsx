import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/base.css';
import { App, initialGuestView } from './App';
import { installBootErrorHandlers } from './app/bootErrors';
import { CrashBoundary } from './app/CrashScreen';

installBootErrorHandlers(window);

const container = document.getElementById('root');
if (container) {
  const initialView = initialGuestView(window);
  createRoot(container).render(
    <StrictMode>
      <CrashBoundary>
        <App initialView={initialView} />
      </CrashBoundary>
    </StrictMode>,
  );
}
