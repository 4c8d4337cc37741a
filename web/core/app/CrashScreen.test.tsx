import { render, screen } from '@testing-library/react';
import { CrashBoundary, crashDetails } from './CrashScreen';

function Broken(): never {
  throw new Error('drawing failed');
}

describe('crash screen', () => {
  it('replaces the app when drawing fails and logs the failure with the component trail', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <CrashBoundary>
        <p>app</p>
        <Broken />
      </CrashBoundary>,
    );
    expect(screen.queryByText('app')).not.toBeInTheDocument();
    expect(screen.getByText('Tidewell desktop')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeInTheDocument();
    expect(screen.getByText(/Error: drawing failed/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reload app' })).toBeInTheDocument();
    expect(log).toHaveBeenCalledWith(
      '[Tidewell] render crash',
      expect.any(Error),
      expect.stringContaining('Broken'),
    );
    log.mockRestore();
  });

  it.each([
    [
      'an error without a stack',
      Object.assign(new Error('only message'), { stack: '' }),
      'only message',
    ],
    ['a thrown object with a message', { message: 'plain object' }, 'plain object'],
    ['a thrown text', 'just text', 'just text'],
    ['nothing', undefined, 'Unknown error'],
  ])('shows %s', (_name, thrown, text) => {
    expect(crashDetails(thrown)).toBe(text);
  });
});
