#version 410 core

// A textured quad of the UI, given in window pixels (y down).
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;

// The frame that the UI draws into, in window pixels.
uniform vec2 uFramePosition;
uniform vec2 uFrameSize;

out vec2 vUV;

void main()
{
	vec2 relative = (position - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	vUV = uv;
}
