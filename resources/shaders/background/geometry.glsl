#version 410 core

// Spreads the point into the quad of its box.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 vBox[];

// The UI space in UI units (2560 x 1440).
uniform vec2 uFrameSize;

out vec2 gCoords; // position in the UI space, in units of 1600 UI units

vec4 ToClip(vec2 parPoint)
{
	vec2 frame = uFrameSize / 1600.0;
	vec2 relative = parPoint / frame;
	return vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
}

void main()
{
	vec4 box = vBox[0];
	vec2 corners[4] = vec2[4](box.xy, vec2(box.z, box.y), vec2(box.x, box.w), box.zw);
	for (int i = 0; i < 4; ++i)
	{
		gCoords = corners[i];
		gl_Position = ToClip(corners[i]);
		EmitVertex();
	}
	EndPrimitive();
}
